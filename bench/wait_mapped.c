/* Starts a program and prints the milliseconds from its start until the X server maps a
 * top-level window whose name contains a given text; then ends the program. It waits on the
 * server's map events instead of polling, so the measuring takes no server time from the
 * program being measured.
 *   wait_mapped TEXT PROGRAM [ARGS...]
 * With TEXT "-" it only times the program from its start to its end (no display needed), so
 * that a command-line run is timed the same way.
 */
#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The program's own output goes nowhere, as it would from a desktop launcher.
static pid_t start_program(char** argv)
{
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv);
        _exit(127);
    }
    return child;
}

static int name_contains(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom, const char* text)
{
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), NULL);
    int found = 0;
    if (r) {
        int n = xcb_get_property_value_length(r);
        char* s = malloc((size_t)n + 1);
        memcpy(s, xcb_get_property_value(r), (size_t)n);
        s[n] = 0;
        found = strstr(s, text) != NULL;
        free(s);
        free(r);
    }
    return found;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: wait_mapped TEXT PROGRAM [ARGS...]\n");
        return 2;
    }
    if (strcmp(argv[1], "-") == 0) {
        const double start = now_ms();
        const pid_t child = start_program(argv + 2);
        int status = 0;
        waitpid(child, &status, 0);
        printf("%.1f\n", now_ms() - start);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    }
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "wait_mapped: no display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, screen->root,
                                                              XCB_CW_EVENT_MASK, &mask));
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, strlen("_NET_WM_NAME"), "_NET_WM_NAME"), NULL);
    const xcb_atom_t netName = a ? a->atom : XCB_ATOM_WM_NAME;
    free(a);

    const double start = now_ms();
    const pid_t child = start_program(argv + 2);
    xcb_generic_event_t* e;
    int status = 1;
    while ((e = xcb_wait_for_event(c))) {
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const xcb_window_t w = ((xcb_map_notify_event_t*)e)->window;
            const double mapped = now_ms();
            if (name_contains(c, w, netName, argv[1]) ||
                name_contains(c, w, XCB_ATOM_WM_NAME, argv[1])) {
                printf("%.1f\n", mapped - start);
                status = 0;
                free(e);
                break;
            }
        }
        free(e);
    }
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    xcb_disconnect(c);
    return status;
}
