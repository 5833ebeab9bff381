#pragma once
#include "platform/platform_export.h"

#include <QtCore/QString>

#include <array>

namespace morvia {

// Every deployment value in one table, shared by the program and App. Each has a built-in default and an environment
// variable that overrides it (tests point the program at their own servers this way).
// Keys are never committed with real values; secret values are never logged.
enum class Setting {
  GrpcHost,          // central server, main channel
  GrpcPort,
  SyncHost,          // change stream; may carry a scheme, port or path, normalised by its user
  ApiKey,            // "x-api-key" of every gRPC call
  MediaBaseUrl,      // product, brand and company images
  TaxUtilsBaseUrl,   // certificate and CAF unpacking
  TaxUtilsApiKey,    // "x-api-key" of the tax utility service
  UpdateFeedBaseUrl, // signed release feed
  UpdateChannel,     // "linux" -> releases.linux.json
  UpdatePublicKeys,  // pinned Ed25519 keys, "keyId:base64;keyId:base64"
  OrganizationName,  // decides the data and configuration folders
  ApplicationName,
  ExtraCaFile,       // an extra trusted CA (tests, private deployments)
  GrpcUseTls,        // "1" (default) or "0" for plain-text test servers
  GrpcCallTimeoutMs, // limit of a unary call that sets none of its own, in milliseconds
  SyncPort,          // change stream port (tests and local servers)
};

struct SettingDefinition {
  Setting setting;
  const char* name;          // as listed in the README
  const char* environment;   // the override
  const char* defaultValue;
  bool secret;               // never logged or shown
  bool testOnlyOverride;     // the environment is read only in test builds
};

inline constexpr std::array<SettingDefinition, 16> kSettings{{
    {Setting::GrpcHost, "grpc_host", "MORVIA_GRPC_HOST", "api.morvia.cl", false, false},
    {Setting::GrpcPort, "grpc_port", "MORVIA_GRPC_PORT", "443", false, false},
    {Setting::SyncHost, "sync_host", "MORVIA_SYNC_HOST", "sync.morvia.cl", false, false},
    {Setting::ApiKey, "api_key", "MORVIA_API_KEY", "", true, false},
    {Setting::MediaBaseUrl, "media_base_url", "MORVIA_MEDIA_URL", "https://media.morvia.cl", false, false},
    {Setting::TaxUtilsBaseUrl, "tax_utils_base_url", "MORVIA_TAX_UTILS_URL", "https://utils.morvia.cl", false, false},
    {Setting::TaxUtilsApiKey, "tax_utils_api_key", "MORVIA_TAX_UTILS_API_KEY", "", true, false},
    {Setting::UpdateFeedBaseUrl, "update_feed_url", "MORVIA_UPDATE_URL", "https://updates.morvia.cl/", false, false},
    {Setting::UpdateChannel, "update_channel", "MORVIA_UPDATE_CHANNEL", "linux", false, false},
    {Setting::UpdatePublicKeys, "update_public_keys", "MORVIA_UPDATE_PUBLIC_KEYS", "", false, true},
    {Setting::OrganizationName, "organization_name", "MORVIA_ORG_NAME", "Morvia", false, false},
    {Setting::ApplicationName, "application_name", "MORVIA_APP_NAME", "Morvia", false, false},
    {Setting::ExtraCaFile, "extra_ca_file", "MORVIA_EXTRA_CA_FILE", "", false, false},
    {Setting::GrpcUseTls, "grpc_use_tls", "MORVIA_GRPC_TLS", "1", false, false},
    {Setting::GrpcCallTimeoutMs, "grpc_call_timeout_ms", "MORVIA_GRPC_CALL_TIMEOUT_MS", "20000", false, false},
    {Setting::SyncPort, "sync_port", "MORVIA_SYNC_PORT", "443", false, false},
}};

class MORVIA_PLATFORM_EXPORT AppSettings {
 public:
  // The effective value: the environment override when set (and allowed), else the default.
  static QString value(Setting setting);
  static const SettingDefinition& definition(Setting setting);
  // For logs and diagnostics: secret values come back masked.
  static QString displayValue(Setting setting);
};

}  // namespace morvia
