#pragma once

#include "key_value.h"

#include <memory>

namespace orvia {

// The platform's credential store through QtKeychain: one item per key under the
// service name "com.orvia.orvia" (the macOS keychain; the desktop's Secret
// Service on Linux). There is never a plain-file fallback: without a working
// store every operation fails with StorageError.
//
// Use from the thread that runs the Qt event loop; the jobs never block it.
class KeychainKeyValue final : public KeyValue {
public:
    static QString serviceName();
    // The one instance every SecureStore shares, created on first use.
    static std::shared_ptr<KeychainKeyValue> shared();

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
};

} // namespace orvia
