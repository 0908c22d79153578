/*
 * Hands out the AdvertisingSeam instance that SingletonInstance provides.
 */
#include "core/AdvertisingSeam.h"

#include "core/SingletonInstance.h"

namespace pellumo {

AdvertisingSeam& AdvertisingSeam::Instance() { return SingletonInstance<AdvertisingSeam>::Instance(); }

}  // namespace pellumo
