// The game of the tests and benchmarks under Wine: a window of its own that
// notes the virtual-key code of every WM_KEYDOWN it receives, one decimal line
// each, in the file named on its command line. They give it the focus and
// read the file to see that the keys still reached the game while Vorlent
// acted on them.
#include <stdio.h>
#include <windows.h>

static FILE *keyLog;

static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        fprintf(keyLog, "%u\n", (unsigned)wParam);
        fflush(keyLog);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    (void)previous;
    keyLog = _wfopen(commandLine, L"a");
    if (!keyLog)
        return 1;
    const WNDCLASSW windowClass = {.lpfnWndProc = windowProcedure,
                                   .hInstance = instance,
                                   .hbrBackground = (HBRUSH)(COLOR_WINDOW + 1),
                                   .lpszClassName = L"VorlentTestGame"};
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"VorlentTestGame", L"Vorlent test game", WS_OVERLAPPEDWINDOW,
                                600, 500, 320, 240, NULL, NULL, instance, NULL);
    ShowWindow(window, show);
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    fclose(keyLog);
    return 0;
}
