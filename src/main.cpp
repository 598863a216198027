// The process entry: the command line and the environment are not read.
#include "src/lib.h"

int main() { orbelwick::run(); }
