/*
 * Turns recorded events into lines, naming each pointer by the name the test gave it, else by the
 * role taken from the message that answered it, else by its description or its hex address. Roles
 * are learned in log order, so an object gets its role name only after the message that answered
 * it has been rendered. A role then replaces any earlier name for that address.
 */
#include "log_rendering.h"

#include <cstdio>

namespace launcher_test {
namespace {

// Only answers to these selectors get a role; answers to other messages keep their names.
const std::map<std::string, std::string> roleOfAnswer = {
    {"mainBundle", "main bundle"},
    {"bundlePath", "bundle path"},
    {"stringByAppendingString:", "framework path"},
    {"bundleWithPath:", "framework bundle"},
    {"principalClass", "principal class"},
    {"getInstance", "instance"},
    {"appController", "app controller"},
};

std::string hex(const void *pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

// A name the test gives, even one for null, comes before "nil", and a description comes before the
// hex fallback.
std::string nameOf(const PointerNames &names, const void *pointer, const std::string &description)
{
    if (const auto found = names.find(pointer); found != names.end())
        return found->second;
    if (pointer == nullptr)
        return "nil";
    return description.empty() ? hex(pointer) : description;
}

std::string renderMessage(const Event &event, const PointerNames &names)
{
    std::string line = nameOf(names, event.receiver, event.receiverDescription) + ' ' + event.name;
    // Only this message carries a count: "instance runUIApplicationMainWithArgc:argv: 2 argv".
    if (event.name == "runUIApplicationMainWithArgc:argv:")
        line += ' ' + std::to_string(event.number);
    if (event.hasArgument)
        line += ' ' + nameOf(names, event.argument, event.argumentDescription);
    return line;
}

} // namespace

std::vector<std::string> render(const std::vector<Event> &events, PointerNames names)
{
    std::vector<std::string> lines;
    for (const Event &event : events) {
        switch (event.kind) {
        case Event::Kind::Message:
            lines.push_back(renderMessage(event, names));
            // Nil answers get no role, so nil still renders as "nil".
            if (const auto role = roleOfAnswer.find(event.name); role != roleOfAnswer.end() && event.answer != nullptr)
                names[event.answer] = role->second;
            break;
        case Event::Kind::Retain:
            lines.push_back("retain " + nameOf(names, event.receiver, event.receiverDescription));
            break;
        case Event::Kind::Release:
            lines.push_back("release " + nameOf(names, event.receiver, event.receiverDescription));
            break;
        case Event::Kind::Autorelease:
            lines.push_back("autorelease " + nameOf(names, event.receiver, event.receiverDescription));
            break;
        case Event::Kind::Mark:
            // Marks come from the test itself and are set apart from the launcher's lines by the
            // "-- " prefix.
            lines.push_back("-- " + event.name);
            break;
        }
    }
    return lines;
}

} // namespace launcher_test
