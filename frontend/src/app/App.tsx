import { useAtomValue } from "jotai";
import { useEffect } from "react";
import { Navigate, Route, Routes } from "react-router-dom";
import { currentWindowLabel, errorText, invoke } from "../bridge/bridge";
import { KEYS, readText } from "../state/storage";
import { AppLayout } from "../layout/AppLayout";
import { ThemeProvider } from "../layout/ThemeProvider";
import { SettingsScreen } from "../settings/SettingsScreen";
import { CountdownScreen } from "../idle/CountdownScreen";
import { ForgotPasswordScreen } from "../signin/ForgotPasswordScreen";
import { SignIn } from "../signin/SignIn";
import { TrackingScreen } from "../tracking/TrackingScreen";
import { authAtom } from "../state/atoms";
import { ProtectedRoute, PublicOnlyRoute } from "./guards";
import { INSIGHT_PATHS, InsightScreen } from "./insightRoutes";
import { LAYOUT_PATHS, storedRouteOrHome } from "./routes";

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
  // Signed in, a path no route names stays inside the layout, which then
  // neither mounts again nor repeats its network check and dialog.
  const signedIn = useAtomValue(authAtom).isAuthenticated;
  return (
    <ThemeProvider defaultTheme="light">
      <Routes>
        <Route element={<PublicOnlyRoute />}>
          <Route path="/signin" element={<SignIn />} />
          <Route path="/forgot-password" element={<ForgotPasswordScreen />} />
          <Route path="/countdown" element={<CountdownScreen />} />
        </Route>
        <Route element={<ProtectedRoute />}>
          <Route element={<AppLayout />}>
            <Route path="/" element={<TrackingScreen />} />
            <Route path="/settings" element={<SettingsScreen />} />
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
