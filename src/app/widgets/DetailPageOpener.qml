import QtQuick
import Orvia

// What VodDetails (widgets/vod_detail_pages) uses to reach Navigation: a C++
// singleton has no QML imports of its own, and a QML singleton importing
// the module would load in a cycle with the module's other singletons.
QtObject {
    function open(page: url, itemId: string): Item {
        return Navigation.push(page, { itemId: itemId });
    }
}
