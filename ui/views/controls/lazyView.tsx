// Views off the first screen load with their own chunk, on first use or when the
// page is idle after start-up, whichever comes first. Once loaded, a view mounts
// directly, without suspending: opening it draws at once, as it would from the entry.
import { lazy, Suspense, useState, type ComponentType, type JSX } from "react";

export interface LazyView<P extends object> {
  View: (props: P) => JSX.Element;
  /** Starts loading the view's chunk; the same promise on every call. */
  prefetch: () => Promise<unknown>;
}

const views: LazyView<never>[] = [];

export function lazyView<P extends object>(load: () => Promise<ComponentType<P>>): LazyView<P> {
  let loaded: ComponentType<P> | undefined;
  let loading: Promise<{ default: ComponentType<P> }> | undefined;
  const prefetch = () =>
    (loading ??= load().then(
      (component) => {
        loaded = component;
        return { default: component };
      },
      (error: unknown) => {
        // Tried again on the next use.
        loading = undefined;
        throw error;
      },
    ));
  const Suspended = lazy(prefetch);
  function View(props: P) {
    // Fixed for the mount: switching from the suspended form to the loaded one would remount it.
    const [Loaded] = useState(() => loaded);
    if (Loaded !== undefined) return <Loaded {...props} />;
    return (
      <Suspense fallback={null}>
        <Suspended {...props} />
      </Suspense>
    );
  }
  const view = { View, prefetch };
  views.push(view as LazyView<never>);
  return view;
}

/** Loads every lazy view's chunk once the page has nothing else to do. */
export function prefetchViewsWhenIdle(): void {
  const start = () => {
    for (const view of views) void view.prefetch().catch(() => undefined);
  };
  if (typeof window.requestIdleCallback === "function") window.requestIdleCallback(start);
  else setTimeout(start, 0);
}
