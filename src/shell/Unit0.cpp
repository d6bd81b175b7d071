#include "shell/Unit0.h"

namespace Unit0 {

std::wstring ProgramDir;
std::wstring DataDir;

}  // namespace Unit0
