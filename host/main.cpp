// Entry point of the screen saver.
#include "host/placeholder_app.h"

int main(int argc, char** argv) {
  SetCommandLineArgs(argc, argv);
  PlaceholderApp app;
  if (FAILED(app.Create(nullptr))) {
    app.ShowError(app.errorCode);
    return 0;
  }
  return app.Run();
}
