// The description editor is loaded on first use, so the app's first paint
// does not wait for it. While it loads the host shows `loading`; if it cannot
// be loaded or crashes, `failed`, and `onFailed` tells the host once.
import "./description.css";
import { Component, lazy, Suspense, type ReactNode } from "react";
import type { DescriptionEditorProps } from "./descriptionEditorProps";

const Editor = lazy(() => import("./DescriptionEditor"));

interface GuardProps {
  failed: ReactNode;
  onFailed: () => void;
  children: ReactNode;
}

class Guard extends Component<GuardProps, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  override componentDidCatch() {
    this.props.onFailed();
  }

  override render() {
    return this.state.failed ? this.props.failed : this.props.children;
  }
}

export function LazyDescriptionEditor({
  loading,
  failed,
  onFailed,
  ...props
}: DescriptionEditorProps & { loading: ReactNode; failed: ReactNode; onFailed: () => void }) {
  return (
    <Guard failed={failed} onFailed={onFailed}>
      <Suspense fallback={loading}>
        <Editor {...props} />
      </Suspense>
    </Guard>
  );
}
