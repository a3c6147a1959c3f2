#pragma once
// Validation of a structure catalogue file, for designers and CI. Errors fail the check;
// warnings point at things that are allowed but probably unfinished.
#include <string>
#include <vector>

#include "CatalogueFile.h"

namespace catalogue {

struct CheckReport {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// Expects the asset index to be open: the reader has already refused names it lacks.
CheckReport CheckCatalogue(const CatalogueFile& file);

}  // namespace catalogue
