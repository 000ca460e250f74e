/*
 * Answers value plus one, ignoring receiver and selector, for the message-send benchmarks.
 */
#include "message_target.h"

long addOne(id, SEL, long value) { return value + 1; }
