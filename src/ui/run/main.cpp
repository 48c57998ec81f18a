// run.exe: the launcher's one application object and its entry point.
#include "ui/window/app.h"

CZeruVoroz_TolmarkApp theApp;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  return AfxWinMain(instance, commandLine);
}
