// The program of a room's link check (src/core/CMakeLists.txt): it runs
// nothing; linking it is the check.
int main() { return 0; }
