// tqmerge: merges index files made by talquill into one index on standard output.
#include "driver/guarded_main.h"
#include "driver/merge_command.h"

// Standard output is not given the null device when it is closed, as talquill's is: the
// merge refuses to run then, rather than lose the index.
int main(int argc, char** argv) { return tq::guarded_main("tqmerge", argc, argv, tq::merge_command); }
