// Info.plist contents for the engine framework's bundle, sound and damaged.
#pragma once

#include <string>

namespace hostile {

// An XML dictionary holding `entries` (already written as <key>/<value> pairs).
std::string xmlInfoPlist(const std::string &entries);

// The framework's own Info.plist with NSPrincipalClass written as `principalClassValue` (an XML value).
std::string xmlInfoPlistWithPrincipalClass(const std::string &principalClassValue);

// The same document in binary form, written by libplist.
std::string binaryFromXml(const std::string &xml);

// Documents `depth` arrays deep, each array inside the one before (in XML, as the NSPrincipalClass value).
std::string deeplyNestedXml(std::size_t depth);
std::string deeplyNestedBinary(std::size_t depth);

} // namespace hostile
