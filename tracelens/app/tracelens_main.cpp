// tracelens: the log viewer of the QN7300 tool suite.
#include "tracelens/app/tracelens_app.h"

int main(int argc, char** argv) { return qn::RunTracelens(argc, argv); }
