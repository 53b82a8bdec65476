// The app's entry point: the desktop app, or a headless run for tests and screenshots.
#include "runtime/app_main.h"

int main(int argc, char** argv) { return runtime::app_main(argc, argv); }
