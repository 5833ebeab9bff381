#pragma once
// Requests of the commitment and payable calls whose values are fixed.
#include "proto/commitment.pb.h"

#include <QtCore/QString>

namespace morvia::requests {

// Every commitment, one page of 200, no search.
commitment::ListCommitmentsRequest listCommitments();
// The first 50 payables of a status ("" for all), over every date.
commitment::ListPayablesRequest listPayables(const QString& status);

}  // namespace morvia::requests
