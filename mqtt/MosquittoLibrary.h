#pragma once

#include <QString>

#include <mosquitto.h>

// libmosquitto, opened on the first connection instead of at program start: a program that never
// publishes (kt70ctl read, the window without a broker) does not pay for mapping it and the TLS
// libraries behind it. The calls are resolved once, and the library's process-wide set-up
// (mosquitto_lib_init) stays in place until the process ends, so that connections can come and go in
// any order.
class MosquittoLibrary {
public:
    // The library with every call resolved, or nullptr with the reason in *error.
    static const MosquittoLibrary* load(QString* error);

    // The library's calls, named without their mosquitto_ prefix.
    decltype(&mosquitto_lib_init) libInit = nullptr;
    decltype(&mosquitto_lib_cleanup) libCleanup = nullptr;
    decltype(&mosquitto_new) create = nullptr;
    decltype(&mosquitto_destroy) destroy = nullptr;
    decltype(&mosquitto_connect_async) connectAsync = nullptr;
    decltype(&mosquitto_disconnect) disconnect = nullptr;
    decltype(&mosquitto_connect_callback_set) connectCallbackSet = nullptr;
    decltype(&mosquitto_disconnect_callback_set) disconnectCallbackSet = nullptr;
    decltype(&mosquitto_publish_callback_set) publishCallbackSet = nullptr;
    decltype(&mosquitto_subscribe_callback_set) subscribeCallbackSet = nullptr;
    decltype(&mosquitto_message_callback_set) messageCallbackSet = nullptr;
    decltype(&mosquitto_int_option) intOption = nullptr;
    decltype(&mosquitto_username_pw_set) usernamePwSet = nullptr;
    decltype(&mosquitto_will_set) willSet = nullptr;
    decltype(&mosquitto_tls_set) tlsSet = nullptr;
    decltype(&mosquitto_socket) socket = nullptr;
    decltype(&mosquitto_publish) publish = nullptr;
    decltype(&mosquitto_subscribe) subscribe = nullptr;
    decltype(&mosquitto_loop_read) loopRead = nullptr;
    decltype(&mosquitto_loop_write) loopWrite = nullptr;
    decltype(&mosquitto_loop_misc) loopMisc = nullptr;
    decltype(&mosquitto_want_write) wantWrite = nullptr;
    decltype(&mosquitto_strerror) strerror = nullptr;
    decltype(&mosquitto_connack_string) connackString = nullptr;

private:
    MosquittoLibrary() = default;
    bool resolve(QString* error);
};
