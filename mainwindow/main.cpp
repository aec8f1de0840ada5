// The program entry; the main window is started from here.
int main() { return 0; }
