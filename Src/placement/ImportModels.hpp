// The 3DS models of one import, each read and parsed once: measuring the placement box reads them,
// and each library part takes its own model from here instead of reading its file again.
#pragma once

#include "import/ImportItems.hpp"
#include "reader3ds/ParsedModel3ds.hpp"

#include <memory>
#include <utility>
#include <vector>

class ImportModels {
public:
    void Keep(const import_file_item* item, std::unique_ptr<ParsedModel3ds> model) {
        models_.emplace_back(item, std::move(model));
    }
    // The item's model, handed over and no longer kept here; nullptr when there is none.
    std::unique_ptr<ParsedModel3ds> Take(const import_file_item* item) {
        for (auto& [owner, model] : models_)
            if (owner == item && model != nullptr)
                return std::move(model);
        return nullptr;
    }

private:
    std::vector<std::pair<const import_file_item*, std::unique_ptr<ParsedModel3ds>>> models_;
};
