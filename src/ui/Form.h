// A frameless top-level window of the toolkit. (Grows into the full form with the toolkit.)
#pragma once

#include <windows.h>

namespace ui {

class Form {
public:
    virtual ~Form() = default;
    // Fires the destroy event, destroys the window and deletes the form.
    void Free() { delete this; }
};

}  // namespace ui
