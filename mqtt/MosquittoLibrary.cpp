/*
 * Opens libmosquitto at run time and fills a table of function pointers from it, once per process.
 * The first load() runs resolve(), which looks up the calls by name and gathers those it cannot
 * find; on success load() initialises the library and registers its clean-up for process exit.
 * Later calls of load() get the same table, or null with the same reason, because a failed attempt
 * is remembered and not repeated.
 */
#include "mqtt/MosquittoLibrary.h"

#include <QLibrary>

#include <cstdlib>

namespace {

// libmosquitto.so.1 (Debian's libmosquitto1): the library's ABI version, not its release number.
constexpr int kSonameVersion = 1;

template <typename Call> bool bind(QLibrary& library, const char* name, Call& call, QStringList& missing)
{
    call = reinterpret_cast<Call>(library.resolve(name));
    if (!call)
        missing << QString::fromLatin1(name);
    return call != nullptr;
}

} // namespace

bool MosquittoLibrary::resolve(QString* error)
{
    QLibrary library(QStringLiteral("mosquitto"), kSonameVersion);
    // Opened for good: the calls stay valid until the process ends.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        *error = library.errorString();
        return false;
    }
    QStringList missing;
    bind(library, "mosquitto_lib_init", libInit, missing);
    bind(library, "mosquitto_lib_cleanup", libCleanup, missing);
    bind(library, "mosquitto_new", create, missing);
    bind(library, "mosquitto_destroy", destroy, missing);
    bind(library, "mosquitto_connect_async", connectAsync, missing);
    bind(library, "mosquitto_disconnect", disconnect, missing);
    bind(library, "mosquitto_connect_callback_set", connectCallbackSet, missing);
    bind(library, "mosquitto_disconnect_callback_set", disconnectCallbackSet, missing);
    bind(library, "mosquitto_publish_callback_set", publishCallbackSet, missing);
    bind(library, "mosquitto_subscribe_callback_set", subscribeCallbackSet, missing);
    bind(library, "mosquitto_message_callback_set", messageCallbackSet, missing);
    bind(library, "mosquitto_int_option", intOption, missing);
    bind(library, "mosquitto_username_pw_set", usernamePwSet, missing);
    bind(library, "mosquitto_will_set", willSet, missing);
    bind(library, "mosquitto_tls_set", tlsSet, missing);
    bind(library, "mosquitto_socket", socket, missing);
    bind(library, "mosquitto_publish", publish, missing);
    bind(library, "mosquitto_subscribe", subscribe, missing);
    bind(library, "mosquitto_loop_read", loopRead, missing);
    bind(library, "mosquitto_loop_write", loopWrite, missing);
    bind(library, "mosquitto_loop_misc", loopMisc, missing);
    bind(library, "mosquitto_want_write", wantWrite, missing);
    bind(library, "mosquitto_strerror", strerror, missing);
    bind(library, "mosquitto_connack_string", connackString, missing);
    if (!missing.isEmpty()) {
        *error = QStringLiteral("%1 lacks %2").arg(library.fileName(), missing.join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

const MosquittoLibrary* MosquittoLibrary::load(QString* error)
{
    static QString failure;
    // The initialiser of a local static runs once, even when several threads arrive together, so
    // libInit() is not repeated.
    static const MosquittoLibrary* const loaded = [] {
        static MosquittoLibrary library;
        if (!library.resolve(&failure))
            return static_cast<const MosquittoLibrary*>(nullptr);
        library.libInit();
        // atexit() takes a plain function pointer; the lambda converts to one because library is
        // static and needs no capture.
        std::atexit([] { library.libCleanup(); });
        return static_cast<const MosquittoLibrary*>(&library);
    }();
    // error may be null here, unlike in resolve(), which writes through its pointer unchecked.
    if (!loaded && error)
        *error = failure;
    return loaded;
}
