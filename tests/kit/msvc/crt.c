/* The program entry of a console program built against Microsoft's ABI with
 * no C runtime library of its own: the Windows C runtime (msvcrt.dll) parses
 * the command line, and its exit() flushes the output and ends the process
 * with main's result. */
typedef struct {
    int newMode;
} ZarnStartupInfo;

__declspec(dllimport) int __cdecl __getmainargs(int* argc, char*** argv, char*** environment, int expandWildcards,
                                                ZarnStartupInfo* startup);
__declspec(dllimport) void __cdecl exit(int status);
int main(int argc, char** argv);
void __cdecl mainCRTStartup(void);

void __cdecl mainCRTStartup(void) {
    int argc = 0;
    char** argv = 0;
    char** environment = 0;
    ZarnStartupInfo startup = {0};
    if (__getmainargs(&argc, &argv, &environment, 0, &startup) != 0) exit(255);
    exit(main(argc, argv));
}
