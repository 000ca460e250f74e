/*
 * Describes an object for the log: nil as "nil", a class by its name, an NSString by its quoted
 * UTF-8 text, and anything else by its class name.
 */
#include "object_description.h"

#include <objc/message.h>
#include <objc/runtime.h>

namespace launcher_test {
namespace {

bool isString(id object)
{
    const Class string = objc_getClass("NSString");
    // Walks the superclass chain, so subclasses of NSString count as strings.
    for (Class cls = object_getClass(object); cls != Nil; cls = class_getSuperclass(cls)) {
        if (cls == string)
            return true;
    }
    return false;
}

} // namespace

std::string textOf(id string)
{
    return reinterpret_cast<const char *(*)(id, SEL)>(objc_msgSend)(string, sel_registerName("UTF8String"));
}

std::string describe(id object)
{
    if (object == nil)
        return "nil";
    // A metaclass here means the object is itself a class.
    if (class_isMetaClass(object_getClass(object)))
        return class_getName(reinterpret_cast<Class>(object));
    if (isString(object))
        return '"' + textOf(object) + '"';
    return object_getClassName(object);
}

} // namespace launcher_test
