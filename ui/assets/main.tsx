// Entry of the interface: the device's appearance and the frame's outline come
// first, from a few kilobytes, so the window paints at once; the frame and its
// store follow in their own chunk (render.tsx), which opens the database.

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
import { detectPlatform } from "../core/platform";
import { applySidebarHidden, readSidebarHidden } from "../views/frame/sidebarHidden";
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
import { drawSkeleton } from "./skeleton";

document.documentElement.dataset.platform = detectPlatform();
applyTheme(readThemeMode(), readScheme());
followSystemAppearance();
loadTextSize();
applySidebarWidth(clampSidebarWidth(readSidebarWidth(), window.innerWidth));
applySidebarHidden(readSidebarHidden());
drawSkeleton();

void import("./render");
