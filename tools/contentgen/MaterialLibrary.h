#pragma once
// The shared materials (content/materials/<name>.json) the generated scenes and templates name. Most
// surfaces are "Lit": their texture times their vertex colours times the material colour.

#include "tools/contentgen/ContentOutput.h"

namespace contentgen {

class MaterialLibrary {
public:
    static void writeAll(ContentOutput& out);
};

} // namespace contentgen
