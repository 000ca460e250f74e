// The floor of a launch: the process maps what the launcher cannot do without, then does nothing.
int main() { return 0; }
