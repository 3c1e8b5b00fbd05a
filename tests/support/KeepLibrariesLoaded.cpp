// Sanitizer builds only: keep dlopen'ed libraries (GL drivers, Qt plugins) loaded until exit,
// so a leak report names the library it comes from and a suppression can match it.
extern "C" int dlclose(void*) {
    return 0;
}
