// tqprint: prints index files made by talquill as the index of a book.
#include "driver/guarded_main.h"
#include "driver/print_command.h"

// Standard output is not given the null device when it is closed, as talquill's is: the
// program refuses to run then, rather than lose the index.
int main(int argc, char** argv) { return tq::guarded_main("tqprint", argc, argv, tq::print_command); }
