import { useAtomValue } from "jotai";
import { lazy, Suspense, useEffect, type ReactNode } from "react";
import { Navigate, Route, Routes } from "react-router-dom";
import { currentWindowLabel, errorText, invoke } from "../bridge/bridge";
import { KEYS, readText } from "../state/storage";
import { AppLayout } from "../layout/AppLayout";
import { ThemeProvider } from "../layout/ThemeProvider";
import { SignIn } from "../signin/SignIn";
import { TrackingScreen } from "../tracking/TrackingScreen";
import { authAtom } from "../state/atoms";
import { ProtectedRoute, PublicOnlyRoute } from "./guards";
import { InsightScreen } from "./insightRoutes";
import { INSIGHT_PATHS, LAYOUT_PATHS, storedRouteOrHome } from "../navigation/routes";
import { useScreenTitle } from "./screenTitle";

// Screens the tracking screen never shows load with their route: the page
// that stays open all day holds none of their code until they are opened.
const SettingsScreen = lazy(() => import("../settings/SettingsScreen").then((m) => ({ default: m.SettingsScreen })));
const ForgotPasswordScreen = lazy(() =>
  import("../signin/ForgotPasswordScreen").then((m) => ({ default: m.ForgotPasswordScreen })),
);
// The countdown window's page is made ahead of its countdown, so its code is there when it shows.
const CountdownScreen = lazy(() => import("../idle/CountdownScreen").then((m) => ({ default: m.CountdownScreen })));

function Loading({ children, quiet = false }: { children: ReactNode; quiet?: boolean }) {
  const fallback = quiet ? null : <div className="p-6 text-sm text-muted-foreground">Loading...</div>;
  return <Suspense fallback={fallback}>{children}</Suspense>;
}

function logged(command: string) {
  invoke(command).then(
    (reply) => console.log(`✅ ${command}:`, reply),
    (error) => console.error(`❌ ${command} failed:`, errorText(error)),
  );
}

/** Background sync runs for the main window only; the countdown window just counts down. */
function useBackgroundSync() {
  useEffect(() => {
    if (currentWindowLabel() !== "main") return;
    logged("start_background_auto_sync");
    // Signed out (the sign-out already synced and cleared the tokens), there is nothing to deliver.
    const onUnload = () => readText(KEYS.authData) !== null && logged("prepare_app_shutdown");
    window.addEventListener("beforeunload", onUnload);
    return () => {
      window.removeEventListener("beforeunload", onUnload);
      logged("stop_background_auto_sync");
    };
  }, []);
}

export function App() {
  useBackgroundSync();
  useScreenTitle();
  // Signed in, a path no route names stays inside the layout, which then
  // neither mounts again nor repeats its network check and dialog.
  const signedIn = useAtomValue(authAtom).isAuthenticated;
  return (
    <ThemeProvider defaultTheme="light">
      <Routes>
        <Route element={<PublicOnlyRoute />}>
          <Route path="/signin" element={<SignIn />} />
          <Route
            path="/forgot-password"
            element={
              <Loading>
                <ForgotPasswordScreen />
              </Loading>
            }
          />
          <Route
            path="/countdown"
            element={
              <Loading quiet>
                <CountdownScreen />
              </Loading>
            }
          />
        </Route>
        <Route element={<ProtectedRoute />}>
          <Route element={<AppLayout />}>
            <Route path="/" element={<TrackingScreen />} />
            <Route
              path="/settings"
              element={
                <Loading>
                  <SettingsScreen />
                </Loading>
              }
            />
            {INSIGHT_PATHS.map((path) => (
              <Route key={path} path={path} element={<InsightScreen path={path} />} />
            ))}
            {signedIn && <Route path="*" element={<Navigate to={storedRouteOrHome(LAYOUT_PATHS)} replace />} />}
          </Route>
        </Route>
        {!signedIn && <Route path="*" element={<Navigate to={storedRouteOrHome()} replace />} />}
      </Routes>
    </ThemeProvider>
  );
}
