// Placeholder until this subcommand lands.
#include "tools/inspect/subcommands.h"

#include <cstdio>

namespace orbelwick::inspect {

int acl(Args) { std::fputs("orbelwick-inspect: not available yet\n", stderr); return 2; }
int permissions(Args) { std::fputs("orbelwick-inspect: not available yet\n", stderr); return 2; }

}
