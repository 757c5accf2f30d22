// Entry of the interface: prepare the page, render the frame, open storage.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./theme.css";
import "./app.css";
import { openLocalDatabase } from "../core/localDatabase";
import { AppFrame } from "../views/AppFrame";
import { registerCloseHook } from "../views/closeHook";
import { detectPlatform } from "../views/platform";

const platform = detectPlatform();
document.documentElement.dataset.platform = platform;

const root = document.getElementById("root");
if (!root) throw new Error("The entry page has no #root element");
createRoot(root).render(
  <StrictMode>
    <AppFrame />
  </StrictMode>,
);

const opened = openLocalDatabase();
opened.catch(() => undefined);

try {
  registerCloseHook(platform, async () => {
    await opened;
  });
} catch {
  // Without the hook the host still closes the window itself.
}
