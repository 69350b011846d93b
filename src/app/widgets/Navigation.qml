pragma Singleton
import QtQuick
import QtQuick.Controls.Basic

// The application's navigation stack, for screens that open or close pages.
// The root gate is the bottom page; every other screen is pushed above it.
QtObject {
    id: root

    // Set once by the application root.
    property StackView stack: null

    // Opens a screen (a component or a qrc URL) as an ordinary page; gives the page.
    function push(page: var, properties: var): var {
        if (!root.stack)
            return null;
        return root.stack.push(page, properties === undefined ? {} : properties);
    }

    // True when the page was opened above another page and is on top.
    function canClose(page: var): bool {
        return root.stack !== null && page !== null && root.stack.depth > 1 && root.stack.currentItem === page;
    }

    // Closes the page when it can be closed; true when it was.
    function close(page: var): bool {
        if (!root.canClose(page))
            return false;
        root.stack.pop();
        return true;
    }
}
