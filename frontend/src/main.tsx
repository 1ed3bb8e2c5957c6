// First: React's scheduler picks how it yields when it loads.
import "./app/immediate";
import { Provider } from "jotai";
import { StrictMode, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { BrowserRouter } from "react-router-dom";
import { App } from "./app/App";
import { AppInitializer } from "./app/AppInitializer";
import { installKeyGuards } from "./app/keyGuards";
import { currentWindowLabel } from "./bridge/bridge";
import { UpdateChecker } from "./layout/UpdateChecker";
import { MainWindowServices } from "./timer/MainWindowServices";
import "./index.css";

/** Providers that work in the background run in the main window only. */
function MainWindowProviders({ children }: { children: ReactNode }) {
  if (currentWindowLabel() !== "main") return <>{children}</>;
  return (
    <UpdateChecker>
      <MainWindowServices />
      {children}
    </UpdateChecker>
  );
}

installKeyGuards();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Provider>
      <AppInitializer>
        <BrowserRouter>
          <MainWindowProviders>
            <App />
          </MainWindowProviders>
        </BrowserRouter>
      </AppInitializer>
    </Provider>
  </StrictMode>,
);
