import { LoaderCircle } from "lucide-react";
import { useEffect } from "react";
import { useNavigate } from "react-router-dom";
import { currentWindowLabel } from "../bridge/bridge";
import { StorageNotice } from "../layout/StorageNotice";
import { SignInForm } from "./SignInForm";
import { SignInStatus } from "./SignInStatus";
import { useSignInForm } from "./useSignInForm";
import { useStoreFile } from "./useStoreFile";
import { WorkspaceSetup } from "./WorkspaceSetup";

export function SignIn() {
  const isCountdown = currentWindowLabel() === "countdown";
  const navigate = useNavigate();
  const { loading, store } = useStoreFile(!isCountdown);
  const form = useSignInForm(store);

  useEffect(() => {
    if (isCountdown) void navigate("/countdown", { replace: true });
  }, [isCountdown, navigate]);

  // The screen opens (at start, after signing out, back from a password
  // reset) on its first field, where the next action is.
  useEffect(() => {
    if (!isCountdown && !loading) document.getElementById("email")?.focus();
  }, [isCountdown, loading]);

  if (isCountdown) return null;
  if (loading)
    return (
      <div className="flex h-screen items-center justify-center gap-2 text-gray-600">
        <LoaderCircle className="h-5 w-5 animate-spin" aria-hidden /> Loading...
      </div>
    );

  return (
    <main className="flex min-h-screen flex-col items-center justify-center bg-gradient-to-br from-gray-50 to-gray-200 p-4">
      {/* A store that could not be opened refuses every sign-in: said before one is tried. */}
      <StorageNotice className="mb-4 w-full max-w-md rounded-lg border" />
      <div className="w-full max-w-md rounded-xl bg-white p-8 shadow-lg">
        <h1 className="text-center text-2xl font-bold text-gray-900">Welcome Back</h1>
        <p className="mb-6 text-center text-sm text-gray-500">Sign in to Velkorin Desktop</p>
        <SignInStatus message={form.message} tokenStatus={form.tokenStatus} servicesStatus={form.servicesStatus} />
        <SignInForm
          email={form.email}
          password={form.password}
          fieldErrors={form.fieldErrors}
          submitting={form.submitting}
          onEmail={form.typeEmail}
          onPassword={form.typePassword}
          onSubmit={(event) => void form.submit(event)}
        />
      </div>
      <p className="mt-6 text-sm text-gray-600">Velkorin Desktop Application</p>
      <p className="text-xs text-gray-500">For employees and team members</p>
      {form.submitting && <WorkspaceSetup tokenStatus={form.tokenStatus} servicesStatus={form.servicesStatus} />}
    </main>
  );
}
