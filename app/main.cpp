/*
 * Hands the command line to run_app and returns its status.
 */
#include "app/app.h"

int main(int argc, char** argv) { return ks::run_app(argc, argv); }
