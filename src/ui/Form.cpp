#include "ui/Form.h"

#include "ui/Application.h"

namespace ui {

void Application::ReleaseForm(Form* form) { released_.push_back(form); }

void Application::DestroyReleasedForms() {
    while (!released_.empty()) {
        Form* form = released_.back();
        released_.pop_back();
        form->Free();
    }
}

}  // namespace ui
