// tasklane-cli loads the iCalendar library only when a command reads or writes a calendar: these
// definitions stand for the library's functions that the calendar code calls, and the first call
// loads the library. Loading it at the start cost every other command as much as reading a
// small dataset. A call the list lacks would make tasklane-cli need the library again, which
// fails its build (cmake/check_needed.cmake), not a run.
#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {
void* Symbol(const char* name)
{
    static void* const library = [] {
        void* handle = ::dlopen(TASKLANE_LIBICAL_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "tasklane-cli: the iCalendar library cannot be loaded: %s\n",
                         ::dlerror());
            std::_Exit(2);
        }
        return handle;
    }();
    void* symbol = ::dlsym(library, name);
    if (!symbol) {
        std::fprintf(stderr, "tasklane-cli: the iCalendar library has no %s\n", name);
        std::_Exit(2);
    }
    return symbol;
}
}  // namespace

#define TASKLANE_ON_DEMAND(Return, name, Parameters, Arguments)                                    \
    extern "C" Return name Parameters                                                              \
    {                                                                                              \
        static const auto call = reinterpret_cast<decltype(&(name))>(Symbol(#name));               \
        return call Arguments;                                                                     \
    }

// clang-format off
TASKLANE_ON_DEMAND(void, icalcomponent_free, (icalcomponent* c), (c))
TASKLANE_ON_DEMAND(icalcomponent*, icalcomponent_get_first_component,
                   (icalcomponent* c, icalcomponent_kind k), (c, k))
TASKLANE_ON_DEMAND(icalcomponent*, icalcomponent_get_next_component,
                   (icalcomponent* c, icalcomponent_kind k), (c, k))
TASKLANE_ON_DEMAND(icalproperty*, icalcomponent_get_first_property,
                   (icalcomponent* c, icalproperty_kind k), (c, k))
TASKLANE_ON_DEMAND(icalproperty*, icalcomponent_get_next_property,
                   (icalcomponent* c, icalproperty_kind k), (c, k))
TASKLANE_ON_DEMAND(icalcomponent_kind, icalcomponent_isa, (const icalcomponent* c), (c))
TASKLANE_ON_DEMAND(void, icalerror_clear_errno, (void), ())
TASKLANE_ON_DEMAND(void, icalmemory_free_buffer, (void* buffer), (buffer))
TASKLANE_ON_DEMAND(icalcomponent*, icalparser_parse_string, (const char* text), (text))
TASKLANE_ON_DEMAND(struct icaltimetype, icalproperty_get_dtstart, (const icalproperty* p), (p))
TASKLANE_ON_DEMAND(struct icalrecurrencetype, icalproperty_get_rrule, (const icalproperty* p),
                   (p))
TASKLANE_ON_DEMAND(enum icalrecurrencetype_weekday, icalrecurrencetype_day_day_of_week,
                   (short day), (day))
TASKLANE_ON_DEMAND(int, icalrecurrencetype_day_position, (short day), (day))
TASKLANE_ON_DEMAND(struct icalrecurrencetype, icalrecurrencetype_from_string, (const char* text),
                   (text))
TASKLANE_ON_DEMAND(int, icaltime_is_null_time, (const struct icaltimetype t), (t))
TASKLANE_ON_DEMAND(struct icaltimetype, icaltime_null_time, (void), ())
TASKLANE_ON_DEMAND(void, icaltimezone_free, (icaltimezone* zone, int freeStruct), (zone, freeStruct))
TASKLANE_ON_DEMAND(int, icaltimezone_get_utc_offset_of_utc_time,
                   (icaltimezone* zone, struct icaltimetype* t, int* isDaylight),
                   (zone, t, isDaylight))
TASKLANE_ON_DEMAND(icaltimezone*, icaltimezone_get_utc_timezone, (void), ())
TASKLANE_ON_DEMAND(icaltimezone*, icaltimezone_new, (void), ())
TASKLANE_ON_DEMAND(int, icaltimezone_set_component, (icaltimezone* zone, icalcomponent* c),
                   (zone, c))
// clang-format on
