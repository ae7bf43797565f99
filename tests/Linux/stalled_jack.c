/* A stand-in for the JACK client library whose open never returns, as the
 * real one does when its database waits on a lock that a process killed
 * while holding it left in /dev/shm. The sound library loads it by its
 * name from the library path and probes it before its other back ends.
 * The other entry points exist only so that the library takes it; the
 * open never returns, so none of them is called. */
#include <stddef.h>
#include <unistd.h>

void* jack_client_open(const char* name, int options, int* status, ...)
{
    (void)name;
    (void)options;
    (void)status;
    for (;;)
        pause();
    return NULL;
}

#define NEVER_CALLED(name)                                                                                             \
    void* name(void)                                                                                                   \
    {                                                                                                                  \
        return NULL;                                                                                                   \
    }

NEVER_CALLED(jack_client_close)
NEVER_CALLED(jack_client_name_size)
NEVER_CALLED(jack_get_client_name)
NEVER_CALLED(jack_connect)
NEVER_CALLED(jack_activate)
NEVER_CALLED(jack_deactivate)
NEVER_CALLED(jack_port_register)
NEVER_CALLED(jack_port_unregister)
NEVER_CALLED(jack_port_get_buffer)
NEVER_CALLED(jack_port_name)
NEVER_CALLED(jack_get_ports)
NEVER_CALLED(jack_free)
NEVER_CALLED(jack_get_sample_rate)
NEVER_CALLED(jack_set_error_function)
NEVER_CALLED(jack_set_process_callback)
NEVER_CALLED(jack_set_buffer_size_callback)
NEVER_CALLED(jack_set_buffer_size)
NEVER_CALLED(jack_get_buffer_size)
