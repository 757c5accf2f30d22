// The frame inside the application store. The store opens the database when it
// mounts; the frame shows once the state is loaded (or, when opening failed,
// empty with the reason) and takes the place of the entry's skeleton.

import { Activity, StrictMode, useEffect, useLayoutEffect, useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { TodoProvider } from "../app/TodoProvider";
import { useTodoState } from "../app/todoHooks";
import { detectPlatform, type Platform } from "../core/platform";
import { flushAll } from "../views/controls/pageSaves";
import { AppFrame } from "../views/frame/AppFrame";
import { registerCloseHook } from "../views/frame/closeHook";
import { CommandLineRunner } from "../views/frame/CommandLineRunner";
import { prefetchView } from "../views/frame/MainView";
import { START_VIEW } from "../views/frame/navigation";
import { removeSkeleton } from "./skeleton";

// On the page's timeline, where profilers and the start-up benchmark read how long
// the chunk took to parse and run.
performance.mark("tallyfern:frame-code-run");

// The window opens on this view: its chunk arrives while the state loads.
const startView = prefetchView(START_VIEW);

function OpenedFrame({ platform }: { platform: Platform }) {
  const opened = useTodoState((fields) => fields.ready || fields.message !== null);
  // Shown with the start view's content, not with a view still waiting for its code.
  const [viewArrived, setViewArrived] = useState(false);
  useEffect(() => void startView.then(() => setViewArrived(true)), []);
  const shown = opened && viewArrived;
  useLayoutEffect(() => {
    if (shown) removeSkeleton();
  }, [shown]);
  // Drawn out of sight while the database opens, so the code is warm when the state comes.
  return (
    <Activity mode={shown ? "visible" : "hidden"}>
      <AppFrame platform={platform} />
    </Activity>
  );
}

const platform = detectPlatform();
const root = document.getElementById("root");
if (!root) throw new Error("The entry page has no #root element");
// At once rather than in a later task, so the store starts opening the database now.
const reactRoot = createRoot(root);
flushSync(() =>
  reactRoot.render(
    <StrictMode>
      <TodoProvider>
        <OpenedFrame platform={platform} />
        <CommandLineRunner />
      </TodoProvider>
    </StrictMode>,
  ),
);

try {
  registerCloseHook(platform, flushAll);
} catch {
  // Without the hook the host still closes the window itself.
}
