// Intentionally empty: a link stub carries only the name under which an executable records the library.
