// The window's frame: sidebar and main area.

export function AppFrame() {
  return (
    <div className="app">
      <aside className="sidebar">
        <div className="sidebar-top" />
        <div className="brand">
          <img
            className="brand-mark"
            src={new URL("../assets/icon.svg", import.meta.url).href}
            alt=""
          />
          <span className="brand-name">Tallyfern</span>
        </div>
      </aside>
      <main className="main" />
    </div>
  );
}
