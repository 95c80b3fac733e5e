/*
 * Hands the process to ConfaboApp, whose result becomes the exit status.
 */
#include "appqmlmodules.h"
#include "confaboapp.h"

int main(int argc, char *argv[])
{
    return ConfaboApp::run(argc, argv);
}
