// Entry of the interface: prepare the page, then render the frame inside the
// application store, which opens the database from there.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./theme.css";
import "./app.css";
// The views import their own styles too; listed here, these keep the cascade
// order the views' own sheets rely on: shared parts first, views after.
import "../views/frame/frame.css";
import "../views/controls/treeToggle.css";
import "../views/controls/buttons.css";
import "../views/tasks/taskList.css";
import "../views/tasks/quickAdd.css";
import "../views/controls/menus.css";
import "../views/pickers/datePicker.css";
import "../views/controls/dialogs.css";
import { TodoProvider } from "../app/TodoProvider";
import { AppFrame } from "../views/frame/AppFrame";
import { registerCloseHook } from "../views/frame/closeHook";
import { CommandLineRunner } from "../views/frame/CommandLineRunner";
import { flushAll } from "../views/controls/pageSaves";
import { detectPlatform } from "../core/platform";
import {
  applySidebarWidth,
  clampSidebarWidth,
  readSidebarWidth,
} from "../views/frame/sidebarWidth";
import {
  followSystemAppearance,
  applyTheme,
  readScheme,
  readThemeMode,
} from "../views/theme/theme";
import { loadTextSize } from "../views/theme/textSize";

const platform = detectPlatform();
document.documentElement.dataset.platform = platform;
applyTheme(readThemeMode(), readScheme());
followSystemAppearance();
loadTextSize();
applySidebarWidth(clampSidebarWidth(readSidebarWidth(), window.innerWidth));

const root = document.getElementById("root");
if (!root) throw new Error("The entry page has no #root element");
createRoot(root).render(
  <StrictMode>
    <TodoProvider>
      <AppFrame platform={platform} />
      <CommandLineRunner />
    </TodoProvider>
  </StrictMode>,
);

try {
  registerCloseHook(platform, flushAll);
} catch {
  // Without the hook the host still closes the window itself.
}
