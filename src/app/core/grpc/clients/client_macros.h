/*
 * Turns one table row into a client method: the kind column is pasted onto a macro name to pick
 * the unary, unary-with-options or server-streaming form. A kind needs both a declaring and a
 * defining macro, and their signatures must match. A defined method keeps a static descriptor,
 * hands it with the request to callUnary or callStreaming, and gives the result the row's response
 * type.
 */
#pragma once
// Expands rows of api_methods.h into client method declarations (in the client headers)
// and definitions (in service_clients_*.cpp).
#include "core/grpc/api_methods.h"
#include "core/grpc/service_client.h"
#include "platform/future.h"

#define MORVIA_CLIENT_DECLARE(pkg, Service, Method, Req, Resp, name, kind) \
  MORVIA_CLIENT_DECLARE_##kind(pkg, Req, Resp, name)
#define MORVIA_CLIENT_DECLARE_Unary(pkg, Req, Resp, name) \
  [[nodiscard]] Future<pkg::Resp> name(const pkg::Req& request) const;
#define MORVIA_CLIENT_DECLARE_UnaryWithOptions(pkg, Req, Resp, name) \
  [[nodiscard]] Future<pkg::Resp> name(const pkg::Req& request, const CallOptions& options) const;
#define MORVIA_CLIENT_DECLARE_ServerStream(pkg, Req, Resp, name) \
  ResponseStream<pkg::Resp> name(const pkg::Req& request, const CallOptions& options) const;

// Joined at compile time from string literals: auth, AuthService and Login would give
// "/auth.AuthService/Login".
#define MORVIA_API_PATH(pkg, Service, Method) "/" #pkg "." #Service "/" #Method

#define MORVIA_CLIENT_DEFINE(pkg, Service, Method, Req, Resp, name, kind) \
  MORVIA_CLIENT_DEFINE_##kind(pkg, Service, Method, Req, Resp, name)
// The class name is the row's Service with Client pasted on, so AuthService defines a member of
// AuthServiceClient. This form takes no options from the caller and passes null in their place.
#define MORVIA_CLIENT_DEFINE_Unary(pkg, Service, Method, Req, Resp, name)                                   \
  Future<pkg::Resp> Service##Client::name(const pkg::Req& request) const {                                 \
    static constexpr MethodDescriptor kMethod = wire::unaryMethod<pkg::Resp>(MORVIA_API_PATH(pkg, Service, Method)); \
    return typed<pkg::Resp>(callUnary(kMethod, request, nullptr));                                          \
  }
#define MORVIA_CLIENT_DEFINE_UnaryWithOptions(pkg, Service, Method, Req, Resp, name)                        \
  Future<pkg::Resp> Service##Client::name(const pkg::Req& request, const CallOptions& options) const {     \
    static constexpr MethodDescriptor kMethod = wire::unaryMethod<pkg::Resp>(MORVIA_API_PATH(pkg, Service, Method)); \
    return typed<pkg::Resp>(callUnary(kMethod, request, &options));                                         \
  }
// Returns a stream directly instead of a Future, so messages are read from the returned object.
#define MORVIA_CLIENT_DEFINE_ServerStream(pkg, Service, Method, Req, Resp, name)                            \
  ResponseStream<pkg::Resp> Service##Client::name(const pkg::Req& request, const CallOptions& options) const { \
    static constexpr MethodDescriptor kMethod =                                                            \
        wire::serverStreamingMethod<pkg::Resp>(MORVIA_API_PATH(pkg, Service, Method));                     \
    return ResponseStream<pkg::Resp>(callStreaming(kMethod, request, &options));                            \
  }
