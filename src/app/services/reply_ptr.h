#pragma once

#include "services/delete_later.h"

#include <QNetworkReply>

#include <memory>

namespace orvia {

using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

} // namespace orvia
