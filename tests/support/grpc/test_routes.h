/*
 * Gives each call's path as a shared constant in gRPC's form: a slash, the package and service, a
 * slash, the method. "/auth.AuthService/SignIn" is thus SignIn of AuthService in package auth.
 * gRPC finds a method by this exact text, letter case included, so a path has to change together
 * with the service definition it names.
 */
#pragma once
// Wire paths of the calls the tests answer on the test server, written once for every suite.
#include <string>

namespace test_routes {
inline const std::string kSignIn = "/auth.AuthService/SignIn";
inline const std::string kSignOut = "/auth.AuthService/SignOut";
inline const std::string kChange = "/auth.AuthService/ChangeForcedPassword";
inline const std::string kRequest = "/auth.AuthService/RequestPasswordReset";
inline const std::string kReset = "/auth.AuthService/ResetPassword";
inline const std::string kStores = "/store.StoreService/GetStoresByOrg";
inline const std::string kWatch = "/sync.SyncService/WatchChanges";
inline const std::string kRegister = "/device.DeviceService/RegisterDevice";
inline const std::string kUpdate = "/device.DeviceService/UpdateDeviceStore";
inline const std::string kOrganization = "/organization.OrganizationService/GetOrganization";
inline const std::string kUpdateOrganization = "/organization.OrganizationService/UpdateOrganization";
inline const std::string kGetOrgSettings = "/organization.OrganizationService/GetOrgSettings";
inline const std::string kUpdateOrgSettings = "/organization.OrganizationService/UpdateOrgSettings";
}  // namespace test_routes
