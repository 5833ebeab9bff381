/*
 * Holds the API as an X-macro table: a group macro takes the name of another macro, X, and applies
 * it to its rows, so including this header emits no code by itself. A user defines a macro of
 * seven arguments and passes its name to one group or to MORVIA_API_ALL. The kind comes last and
 * can be pasted onto a prefix to choose a different expansion per row. Request and response have
 * their own columns because some rows share messages or name them differently from the method.
 */
#pragma once
// Every method of the central server's API, one row each: package, service, method,
// request and response message, client method and kind. The path of a row is
// "/" package "." service "/" method, exactly as the server names it
// ("/auth.AuthService/SignIn"); the messages live in namespace morvia::<package>.
// Kinds: Unary (takes the request alone), UnaryWithOptions (its caller passes per-call
// options too) and ServerStream.
//
// Each client header expands its package's rows into method declarations and
// service_clients_*.cpp into their definitions, so the 143 stubs and their descriptors
// come from this one table.

#define MORVIA_API_ACTECO(X) \
  X(acteco, ActecoService, ListActeco, ListActecoRequest, ListActecoResponse, listActeco, Unary)

// The four rows other than SignOut are repeated as literal paths in kPublicMethods of
// api_key_interceptor.cpp. Renaming one here but not there makes its status 16 count as a possible
// session rejection. SignOut is the one UnaryWithOptions row of the table: its caller can pass the
// token being ended as metadata, which goes out as given once no session is stored.
#define MORVIA_API_AUTH(X) \
  X(auth, AuthService, SignIn, SignInRequest, SignInResponse, signIn, Unary) \
  X(auth, AuthService, SignOut, SignOutRequest, SignOutResponse, signOut, UnaryWithOptions) \
  X(auth, AuthService, RequestPasswordReset, RequestPasswordResetRequest, RequestPasswordResetResponse, requestPasswordReset, Unary) \
  X(auth, AuthService, ResetPassword, ResetPasswordRequest, ResetPasswordResponse, resetPassword, Unary) \
  X(auth, AuthService, ChangeForcedPassword, ChangeForcedPasswordRequest, ChangeForcedPasswordResponse, changeForcedPassword, Unary)

// There is no ListBrands row, yet GetBrandsSync answers with ListBrandsResponse, so a message name
// does not imply a method of that name.
#define MORVIA_API_BRAND(X) \
  X(brand, BrandService, CreateBrand, CreateBrandRequest, BrandResponse, createBrand, Unary) \
  X(brand, BrandService, GetBrandsSync, GetBrandsSyncRequest, ListBrandsResponse, getBrandsSync, Unary)

// Create and update share CategoryResponse, while delete has a response of its own. A macro that
// defines something per response type would therefore define it twice here; one that works per
// method does not.
#define MORVIA_API_CATEGORY(X) \
  X(category, CategoryService, ListCategories, ListCategoriesRequest, ListCategoriesResponse, listCategories, Unary) \
  X(category, CategoryService, CreateCategory, CreateCategoryRequest, CategoryResponse, createCategory, Unary) \
  X(category, CategoryService, UpdateCategory, UpdateCategoryRequest, CategoryResponse, updateCategory, Unary) \
  X(category, CategoryService, DeleteCategory, DeleteCategoryRequest, DeleteCategoryResponse, deleteCategory, Unary)

// The single row ends without a backslash. Adding a second row means adding a backslash to the
// first, or the new row falls outside the macro.
#define MORVIA_API_CITY(X) \
  X(city, CityService, ListCities, ListCitiesRequest, ListCitiesResponse, listCities, Unary)

// CreateCommitment and UpdateCommitment return the same CommitmentResponse, but ResolveOccurrence
// returns its own type, so its reply cannot go through code written for the other two.
#define MORVIA_API_COMMITMENT(X) \
  X(commitment, CommitmentService, ListCalendarEntries, ListCalendarEntriesRequest, ListCalendarEntriesResponse, listCalendarEntries, Unary) \
  X(commitment, CommitmentService, ListCommitments, ListCommitmentsRequest, ListCommitmentsResponse, listCommitments, Unary) \
  X(commitment, CommitmentService, CreateCommitment, CreateCommitmentRequest, CommitmentResponse, createCommitment, Unary) \
  X(commitment, CommitmentService, UpdateCommitment, UpdateCommitmentRequest, CommitmentResponse, updateCommitment, Unary) \
  X(commitment, CommitmentService, DeleteCommitment, DeleteCommitmentRequest, DeleteCommitmentResponse, deleteCommitment, Unary) \
  X(commitment, CommitmentService, ResolveOccurrence, ResolveOccurrenceRequest, ResolveOccurrenceResponse, resolveOccurrence, Unary) \
  X(commitment, CommitmentService, ListPayables, ListPayablesRequest, ListPayablesResponse, listPayables, Unary)

// ListCustomers and GetCustomersSync take different requests but both return
// ListCustomersResponse, so the same code can read either reply, and a field changed in that
// message affects both.
#define MORVIA_API_CUSTOMER(X) \
  X(customer, CustomerService, ListCustomers, ListCustomersRequest, ListCustomersResponse, listCustomers, Unary) \
  X(customer, CustomerService, GetCustomersSync, GetCustomersSyncRequest, ListCustomersResponse, getCustomersSync, Unary) \
  X(customer, CustomerService, CreateCustomer, CreateCustomerRequest, CustomerResponse, createCustomer, Unary) \
  X(customer, CustomerService, UpdateCustomer, UpdateCustomerRequest, CustomerResponse, updateCustomer, Unary) \
  X(customer, CustomerService, DeleteCustomer, DeleteCustomerRequest, DeleteCustomerResponse, deleteCustomer, Unary)

#define MORVIA_API_DEVICE(X) \
  X(device, DeviceService, RegisterDevice, RegisterDeviceRequest, RegisterDeviceResponse, registerDevice, Unary) \
  X(device, DeviceService, UpdateDeviceStore, UpdateDeviceStoreRequest, UpdateDeviceStoreResponse, updateDeviceStore, Unary)

// The package is written devtools and the service DevToolsService, and both spellings enter the
// case-sensitive path "/devtools.DevToolsService/VerifyDevToolsPassword". It is not in
// kPublicMethods, so a status 16 whose message contains "session" counts as a rejected session
// when a stored token was sent.
#define MORVIA_API_DEVTOOLS(X) \
  X(devtools, DevToolsService, VerifyDevToolsPassword, VerifyDevToolsPasswordRequest, VerifyDevToolsPasswordResponse, verifyDevToolsPassword, Unary)

#define MORVIA_API_INVOICE(X) \
  X(invoice, InvoiceService, CreateInvoice, CreateInvoiceRequest, CreateInvoiceResponse, createInvoice, Unary)

// CreateNotificationGroup and UpdateNotificationGroup take the same SaveNotificationGroupRequest
// and return the same NotificationGroupResponse, so calling the wrong one still compiles.
// MarkAllRead returns MarkReadResponse, and registering and unregistering a push token both return
// PushTokenResponse.
#define MORVIA_API_NOTIFICATION(X) \
  X(notification, NotificationService, ListNotifications, ListNotificationsRequest, ListNotificationsResponse, listNotifications, Unary) \
  X(notification, NotificationService, MarkRead, MarkReadRequest, MarkReadResponse, markRead, Unary) \
  X(notification, NotificationService, MarkAllRead, MarkAllReadRequest, MarkReadResponse, markAllRead, Unary) \
  X(notification, NotificationService, RegisterPushToken, RegisterPushTokenRequest, PushTokenResponse, registerPushToken, Unary) \
  X(notification, NotificationService, UnregisterPushToken, UnregisterPushTokenRequest, PushTokenResponse, unregisterPushToken, Unary) \
  X(notification, NotificationService, ListNotificationEvents, ListNotificationEventsRequest, ListNotificationEventsResponse, listNotificationEvents, Unary) \
  X(notification, NotificationService, ListNotificationGroups, ListNotificationGroupsRequest, ListNotificationGroupsResponse, listNotificationGroups, Unary) \
  X(notification, NotificationService, CreateNotificationGroup, SaveNotificationGroupRequest, NotificationGroupResponse, createNotificationGroup, Unary) \
  X(notification, NotificationService, UpdateNotificationGroup, SaveNotificationGroupRequest, NotificationGroupResponse, updateNotificationGroup, Unary) \
  X(notification, NotificationService, DeleteNotificationGroup, DeleteNotificationGroupRequest, DeleteNotificationGroupResponse, deleteNotificationGroup, Unary)

// Method names mix Organization and Org, and the messages follow the method: GetOrgSettings goes
// with GetOrgSettingsRequest. Reads and updates have separate response types, unlike in the
// parameters group.
#define MORVIA_API_ORGANIZATION(X) \
  X(organization, OrganizationService, GetOrganization, GetOrganizationRequest, GetOrganizationResponse, getOrganization, Unary) \
  X(organization, OrganizationService, UpdateOrganization, UpdateOrganizationRequest, UpdateOrganizationResponse, updateOrganization, Unary) \
  X(organization, OrganizationService, GetOrgSettings, GetOrgSettingsRequest, GetOrgSettingsResponse, getOrgSettings, Unary) \
  X(organization, OrganizationService, UpdateOrgSettings, UpdateOrgSettingsRequest, UpdateOrgSettingsResponse, updateOrgSettings, Unary) \
  X(organization, OrganizationService, GetOrgConfigSync, GetOrgConfigSyncRequest, GetOrgConfigSyncResponse, getOrgConfigSync, Unary)

// UpdateParameters returns GetParametersResponse, the type that the read returns, so a caller can
// hand the reply of either call to the same code.
#define MORVIA_API_PARAMETERS(X) \
  X(parameters, ParametersService, GetParameters, GetParametersRequest, GetParametersResponse, getParameters, Unary) \
  X(parameters, ParametersService, UpdateParameters, UpdateParametersRequest, GetParametersResponse, updateParameters, Unary)

// The package is one lower-case word while the service is in camel case, which gives
// "/paymentkind.PaymentKindService/ListPaymentKinds". ListPaymentKinds and ListOrgPaymentKinds
// look alike but have distinct message types, so mixing up their requests fails to compile.
#define MORVIA_API_PAYMENTKIND(X) \
  X(paymentkind, PaymentKindService, ListPaymentKinds, ListPaymentKindsRequest, ListPaymentKindsResponse, listPaymentKinds, Unary) \
  X(paymentkind, PaymentKindService, ListOrgPaymentKinds, ListOrgPaymentKindsRequest, ListOrgPaymentKindsResponse, listOrgPaymentKinds, Unary) \
  X(paymentkind, PaymentKindService, UpdateOrgPaymentKinds, UpdateOrgPaymentKindsRequest, UpdateOrgPaymentKindsResponse, updateOrgPaymentKinds, Unary)

// Get, create, update and SetPriceListItems return PriceListResponse, so setting items gives back
// the same type as reading the list. GetPriceListSync has a response of its own, whereas the sync
// rows of the brand, customer, product, promotion and servicecatalog groups return the list
// response.
#define MORVIA_API_PRICELIST(X) \
  X(pricelist, PriceListService, ListPriceLists, ListPriceListsRequest, ListPriceListsResponse, listPriceLists, Unary) \
  X(pricelist, PriceListService, GetPriceList, GetPriceListRequest, PriceListResponse, getPriceList, Unary) \
  X(pricelist, PriceListService, CreatePriceList, CreatePriceListRequest, PriceListResponse, createPriceList, Unary) \
  X(pricelist, PriceListService, UpdatePriceList, UpdatePriceListRequest, PriceListResponse, updatePriceList, Unary) \
  X(pricelist, PriceListService, DeletePriceList, DeletePriceListRequest, DeletePriceListResponse, deletePriceList, Unary) \
  X(pricelist, PriceListService, SetPriceListItems, SetPriceListItemsRequest, PriceListResponse, setPriceListItems, Unary) \
  X(pricelist, PriceListService, ListItemPrices, ListItemPricesRequest, ListItemPricesResponse, listItemPrices, Unary) \
  X(pricelist, PriceListService, GetPriceListSync, GetPriceListSyncRequest, GetPriceListSyncResponse, getPriceListSync, Unary)

// The service field names the client class: ProductService gives ProductServiceClient, the type
// passed to apiClient. Get, create and update return the single ProductResponse; ListProducts and
// GetProductsSync return ListProductsResponse.
#define MORVIA_API_PRODUCT(X) \
  X(product, ProductService, ListProducts, ListProductsRequest, ListProductsResponse, listProducts, Unary) \
  X(product, ProductService, GetProduct, GetProductRequest, ProductResponse, getProduct, Unary) \
  X(product, ProductService, CreateProduct, CreateProductRequest, ProductResponse, createProduct, Unary) \
  X(product, ProductService, UpdateProduct, UpdateProductRequest, ProductResponse, updateProduct, Unary) \
  X(product, ProductService, DeleteProduct, DeleteProductRequest, DeleteProductResponse, deleteProduct, Unary) \
  X(product, ProductService, GetProductsSync, GetProductsSyncRequest, ListProductsResponse, getProductsSync, Unary)

#define MORVIA_API_PROMOTION(X) \
  X(promotion, PromotionService, ListPromotions, ListPromotionsRequest, ListPromotionsResponse, listPromotions, Unary) \
  X(promotion, PromotionService, CreatePromotion, CreatePromotionRequest, PromotionResponse, createPromotion, Unary) \
  X(promotion, PromotionService, UpdatePromotion, UpdatePromotionRequest, PromotionResponse, updatePromotion, Unary) \
  X(promotion, PromotionService, GetPromotionsSync, GetPromotionsSyncRequest, ListPromotionsResponse, getPromotionsSync, Unary)

// GetPurchase returns PurchaseDetailResponse, while create, update and MarkInvoicePaid return
// PurchaseResponse. Code that needs the detail type after a change has to call GetPurchase.
#define MORVIA_API_PURCHASE(X) \
  X(purchase, PurchaseService, ListPurchases, ListPurchasesRequest, ListPurchasesResponse, listPurchases, Unary) \
  X(purchase, PurchaseService, GetPurchase, GetPurchaseRequest, PurchaseDetailResponse, getPurchase, Unary) \
  X(purchase, PurchaseService, CreatePurchase, CreatePurchaseRequest, PurchaseResponse, createPurchase, Unary) \
  X(purchase, PurchaseService, UpdatePurchase, UpdatePurchaseRequest, PurchaseResponse, updatePurchase, Unary) \
  X(purchase, PurchaseService, DeletePurchase, DeletePurchaseRequest, DeletePurchaseResponse, deletePurchase, Unary) \
  X(purchase, PurchaseService, MarkInvoicePaid, MarkInvoicePaidRequest, PurchaseResponse, markInvoicePaid, Unary)

// Response names follow two patterns: the Get rows drop the verb, as in GetSaleDetail with
// SaleDetailResponse, and the List rows keep it, as in ListSales with ListSalesResponse. The
// response column therefore cannot be built from the method name.
#define MORVIA_API_REPORT(X) \
  X(report, ReportService, GetSalesSummary, GetSalesSummaryRequest, SalesSummaryResponse, getSalesSummary, Unary) \
  X(report, ReportService, ListSales, ListSalesRequest, ListSalesResponse, listSales, Unary) \
  X(report, ReportService, GetSaleDetail, GetSaleDetailRequest, SaleDetailResponse, getSaleDetail, Unary) \
  X(report, ReportService, ListProductSales, ListProductSalesRequest, ListProductSalesResponse, listProductSales, Unary) \
  X(report, ReportService, ListUnsoldProducts, ListUnsoldProductsRequest, ListUnsoldProductsResponse, listUnsoldProducts, Unary) \
  X(report, ReportService, ListCashSessions, ListCashSessionsRequest, ListCashSessionsResponse, listCashSessions, Unary)

#define MORVIA_API_SALE(X) \
  X(sale, SaleService, CreateSale, CreateSaleRequest, CreateSaleResponse, createSale, Unary)

// The word service has two meanings in these rows: the second field is the gRPC service, while
// names such as CreateService and ServiceResponse concern entries of the catalogue. ListServices
// and GetServicesSync share ListServicesResponse.
#define MORVIA_API_SERVICECATALOG(X) \
  X(servicecatalog, ServiceCatalogService, ListServices, ListServicesRequest, ListServicesResponse, listServices, Unary) \
  X(servicecatalog, ServiceCatalogService, CreateService, CreateServiceRequest, ServiceResponse, createService, Unary) \
  X(servicecatalog, ServiceCatalogService, UpdateService, UpdateServiceRequest, ServiceResponse, updateService, Unary) \
  X(servicecatalog, ServiceCatalogService, DeleteService, DeleteServiceRequest, DeleteServiceResponse, deleteService, Unary) \
  X(servicecatalog, ServiceCatalogService, GetServicesSync, GetServicesSyncRequest, ListServicesResponse, getServicesSync, Unary)

// OpenShift and CloseShift take different requests but both return ShiftResponse;
// RegisterCashMovement returns CashMovementResponse, so its reply needs separate handling.
#define MORVIA_API_SHIFT(X) \
  X(shift, ShiftService, OpenShift, OpenShiftRequest, ShiftResponse, openShift, Unary) \
  X(shift, ShiftService, CloseShift, CloseShiftRequest, ShiftResponse, closeShift, Unary) \
  X(shift, ShiftService, RegisterCashMovement, RegisterCashMovementRequest, CashMovementResponse, registerCashMovement, Unary)

// Method and message names diverge here: ListCertsSync takes ListSiiCertsSyncRequest, CreateFolio
// takes CreateSiiFolioRequest, and DeleteCert returns DeleteSiiResponse. Message names must be
// copied from the API definition, not derived from the method. ListCerts and ListCertsSync share
// ListSiiCertsResponse, but ListDeviceLeases and ListTerminalLeases have separate requests and
// responses.
#define MORVIA_API_SII(X) \
  X(sii, SiiService, LeaseFolios, LeaseFoliosRequest, LeaseFoliosResponse, leaseFolios, Unary) \
  X(sii, SiiService, ListDeviceLeases, ListDeviceLeasesRequest, ListDeviceLeasesResponse, listDeviceLeases, Unary) \
  X(sii, SiiService, ReportFolioConsumption, ReportFolioConsumptionRequest, ReportFolioConsumptionResponse, reportFolioConsumption, Unary) \
  X(sii, SiiService, ListCertsSync, ListSiiCertsSyncRequest, ListSiiCertsResponse, listCertsSync, Unary) \
  X(sii, SiiService, GetSigningMaterial, GetSigningMaterialRequest, GetSigningMaterialResponse, getSigningMaterial, Unary) \
  X(sii, SiiService, IssueBoletaOnline, IssueBoletaOnlineRequest, IssueBoletaOnlineResponse, issueBoletaOnline, Unary) \
  X(sii, SiiService, GetBoletaTimbre, GetBoletaTimbreRequest, GetBoletaTimbreResponse, getBoletaTimbre, Unary) \
  X(sii, SiiService, RenderBoletaPdf, RenderBoletaPdfRequest, RenderBoletaPdfResponse, renderBoletaPdf, Unary) \
  X(sii, SiiService, CreateCert, CreateSiiCertRequest, SiiCertResponse, createCert, Unary) \
  X(sii, SiiService, ListCerts, ListSiiCertsRequest, ListSiiCertsResponse, listCerts, Unary) \
  X(sii, SiiService, DeleteCert, DeleteSiiCertRequest, DeleteSiiResponse, deleteCert, Unary) \
  X(sii, SiiService, CreateFolio, CreateSiiFolioRequest, SiiFolioResponse, createFolio, Unary) \
  X(sii, SiiService, ListFolios, ListSiiFoliosRequest, ListSiiFoliosResponse, listFolios, Unary) \
  X(sii, SiiService, GetDteByInternalCode, GetDteByInternalCodeRequest, GetDteByInternalCodeResponse, getDteByInternalCode, Unary) \
  X(sii, SiiService, ListTerminalLeases, ListTerminalLeasesRequest, ListTerminalLeasesResponse, listTerminalLeases, Unary)

// The largest group, with 21 rows. GetStockByProduct, TransferLocationStock and UpdateThreshold
// return StockItemResponse; getting, creating, cancelling and applying a count return
// StockCountResponse. ReorderLocations returns ListLocationsResponse, so the code for
// ListLocations can read its reply. A backslash missing in the middle would end the macro there
// and leave the rows below as plain source text.
#define MORVIA_API_STOCK(X) \
  X(stock, StockService, ListStock, ListStockRequest, ListStockResponse, listStock, Unary) \
  X(stock, StockService, GetStockStats, GetStockStatsRequest, StockStatsResponse, getStockStats, Unary) \
  X(stock, StockService, GetStockByProduct, GetStockByProductRequest, StockItemResponse, getStockByProduct, Unary) \
  X(stock, StockService, TransferLocationStock, TransferLocationStockRequest, StockItemResponse, transferLocationStock, Unary) \
  X(stock, StockService, UpdateThreshold, UpdateThresholdRequest, StockItemResponse, updateThreshold, Unary) \
  X(stock, StockService, ListMovements, ListMovementsRequest, ListMovementsResponse, listMovements, Unary) \
  X(stock, StockService, ListMovementTypes, ListMovementTypesRequest, ListMovementTypesResponse, listMovementTypes, Unary) \
  X(stock, StockService, CreateAdjustment, CreateAdjustmentRequest, CreateAdjustmentResponse, createAdjustment, Unary) \
  X(stock, StockService, ListLocations, ListLocationsRequest, ListLocationsResponse, listLocations, Unary) \
  X(stock, StockService, CreateLocation, CreateLocationRequest, LocationResponse, createLocation, Unary) \
  X(stock, StockService, UpdateLocation, UpdateLocationRequest, LocationResponse, updateLocation, Unary) \
  X(stock, StockService, ReorderLocations, ReorderLocationsRequest, ListLocationsResponse, reorderLocations, Unary) \
  X(stock, StockService, ListStockCounts, ListStockCountsRequest, ListStockCountsResponse, listStockCounts, Unary) \
  X(stock, StockService, GetStockCount, GetStockCountRequest, StockCountResponse, getStockCount, Unary) \
  X(stock, StockService, CreateStockCount, CreateStockCountRequest, StockCountResponse, createStockCount, Unary) \
  X(stock, StockService, CancelStockCount, CancelStockCountRequest, StockCountResponse, cancelStockCount, Unary) \
  X(stock, StockService, ListStockCountLines, ListStockCountLinesRequest, ListStockCountLinesResponse, listStockCountLines, Unary) \
  X(stock, StockService, SaveStockCountLine, SaveStockCountLineRequest, StockCountLineResponse, saveStockCountLine, Unary) \
  X(stock, StockService, DeleteStockCountLine, DeleteStockCountLineRequest, DeleteStockCountLineResponse, deleteStockCountLine, Unary) \
  X(stock, StockService, GetStockCountReview, GetStockCountReviewRequest, StockCountReviewResponse, getStockCountReview, Unary) \
  X(stock, StockService, ApplyStockCount, ApplyStockCountRequest, StockCountResponse, applyStockCount, Unary)

#define MORVIA_API_STORE(X) \
  X(store, StoreService, GetStoresByOrg, GetStoresByOrgRequest, GetStoresByOrgResponse, getStoresByOrg, Unary) \
  X(store, StoreService, CreateStore, CreateStoreRequest, StoreResponse, createStore, Unary) \
  X(store, StoreService, UpdateStore, UpdateStoreRequest, StoreResponse, updateStore, Unary) \
  X(store, StoreService, DeleteStore, DeleteStoreRequest, DeleteStoreResponse, deleteStore, Unary)

// There is no row to read one supplier: suppliers come back through ListSuppliers, or in the
// SupplierResponse that create and update share.
#define MORVIA_API_SUPPLIER(X) \
  X(supplier, SupplierService, ListSuppliers, ListSuppliersRequest, ListSuppliersResponse, listSuppliers, Unary) \
  X(supplier, SupplierService, CreateSupplier, CreateSupplierRequest, SupplierResponse, createSupplier, Unary) \
  X(supplier, SupplierService, UpdateSupplier, UpdateSupplierRequest, SupplierResponse, updateSupplier, Unary) \
  X(supplier, SupplierService, DeleteSupplier, DeleteSupplierRequest, DeleteSupplierResponse, deleteSupplier, Unary)

// WatchChanges is the one ServerStream row of the table: its response column, SyncEvent, is the
// type of each message on the stream, not of a single reply. AckTask is an ordinary unary call,
// but it belongs to the same service and so to SyncServiceClient, which syncClient builds on the
// sync channel.
#define MORVIA_API_SYNC(X) \
  X(sync, SyncService, WatchChanges, WatchChangesRequest, SyncEvent, watchChanges, ServerStream) \
  X(sync, SyncService, AckTask, AckTaskRequest, AckTaskResponse, ackTask, Unary)

// Every row has messages named after its own method, with no sharing. ResetUserPassword and the
// two Otp methods are not in kPublicMethods, unlike ResetPassword of the auth group, so a status
// 16 from them can publish a rejected token.
#define MORVIA_API_USER(X) \
  X(user, UserService, ListUsers, ListUsersRequest, ListUsersResponse, listUsers, Unary) \
  X(user, UserService, CreateUser, CreateUserRequest, CreateUserResponse, createUser, Unary) \
  X(user, UserService, UpdateUser, UpdateUserRequest, UpdateUserResponse, updateUser, Unary) \
  X(user, UserService, ResetUserPassword, ResetUserPasswordRequest, ResetUserPasswordResponse, resetUserPassword, Unary) \
  X(user, UserService, ListRoles, ListRolesRequest, ListRolesResponse, listRoles, Unary) \
  X(user, UserService, CreateRole, CreateRoleRequest, CreateRoleResponse, createRole, Unary) \
  X(user, UserService, UpdateRole, UpdateRoleRequest, UpdateRoleResponse, updateRole, Unary) \
  X(user, UserService, RequestPasswordOtp, RequestPasswordOtpRequest, RequestPasswordOtpResponse, requestPasswordOtp, Unary) \
  X(user, UserService, ChangePasswordWithOtp, ChangePasswordWithOtpRequest, ChangePasswordWithOtpResponse, changePasswordWithOtp, Unary)

// Passes X on to the 28 groups in alphabetical order of package, 143 rows in total. The list is
// kept by hand: a new group has to be added here too, or whatever expands this macro silently
// skips its rows.
#define MORVIA_API_ALL(X) \
  MORVIA_API_ACTECO(X) \
  MORVIA_API_AUTH(X) \
  MORVIA_API_BRAND(X) \
  MORVIA_API_CATEGORY(X) \
  MORVIA_API_CITY(X) \
  MORVIA_API_COMMITMENT(X) \
  MORVIA_API_CUSTOMER(X) \
  MORVIA_API_DEVICE(X) \
  MORVIA_API_DEVTOOLS(X) \
  MORVIA_API_INVOICE(X) \
  MORVIA_API_NOTIFICATION(X) \
  MORVIA_API_ORGANIZATION(X) \
  MORVIA_API_PARAMETERS(X) \
  MORVIA_API_PAYMENTKIND(X) \
  MORVIA_API_PRICELIST(X) \
  MORVIA_API_PRODUCT(X) \
  MORVIA_API_PROMOTION(X) \
  MORVIA_API_PURCHASE(X) \
  MORVIA_API_REPORT(X) \
  MORVIA_API_SALE(X) \
  MORVIA_API_SERVICECATALOG(X) \
  MORVIA_API_SHIFT(X) \
  MORVIA_API_SII(X) \
  MORVIA_API_STOCK(X) \
  MORVIA_API_STORE(X) \
  MORVIA_API_SUPPLIER(X) \
  MORVIA_API_SYNC(X) \
  MORVIA_API_USER(X)
