// Binding the functions of a library opened with dlopen.
#pragma once

#include <dlfcn.h>

// Looks `name` up in `library` into `function`; false when it is missing.
template <typename Function>
bool bindSymbol(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}
