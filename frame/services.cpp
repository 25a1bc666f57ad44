/*
 * Holds the copied service table and the reference number that the header's inline forwarders
 * read; one call to CopyServiceTable fills both.
 */
#include "frame/services.h"

#include <cstring>

namespace frame {
namespace detail {

ServiceEntry gServices[kServiceCount];
int gReferenceNumber = 0;

}  // namespace detail

using detail::gReferenceNumber;
using detail::gServices;

void CopyServiceTable(const void* table, int referenceNumber) {
  std::memcpy(gServices, table, sizeof gServices);
  gReferenceNumber = referenceNumber;
}

int ReferenceNumber() { return gReferenceNumber; }

}  // namespace frame
