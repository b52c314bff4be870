#pragma once

// What the readers of mark-up and of grammars share. Names of tags and attributes ignore case.
//
// pugixml expands no entities of a document type and opens no file or address, so a document
// reaches nothing outside itself.

#include <marvix/platform/base/Strings.h>

#include <pugixml.hpp>

namespace marvix {

[[nodiscard]] inline AnsiString TagOf(pugi::xml_node node) {
    return UpperCase(node.name());
}

[[nodiscard]] inline bool IsText(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

/// `name` is in capitals.
[[nodiscard]] inline pugi::xml_attribute AttributeOf(pugi::xml_node node, std::string_view name) {
    return node.find_attribute([&](auto each) { return UpperCase(each.name()) == name; });
}

}  // namespace marvix
